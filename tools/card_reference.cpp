// Writes the card reference (docs/cards.md) from the card tables of the modules: every plain
// card from its row (names, value and unit, default, allowed range, what it sets), then the cards
// each module reads by code (blocks and cards of several values), each with one line.
//   build/checked/card_reference > docs/cards.md
//   build/checked/card_reference --check docs/cards.md   (exit 1 when the file differs)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "run/run_card_reference.hpp"

int main(int argc, char** argv) {
  const std::string text = tav::run_card_reference();
  if (argc == 3 && std::string(argv[1]) == "--check") {
    std::ifstream in(argv[2], std::ios::binary);
    std::ostringstream had;
    had << in.rdbuf();
    if (in && had.str() == text) return 0;
    std::cerr << argv[2] << " differs from the card tables of the modules.\n"
              << "Regenerate it from the build folder: ./card_reference > " << argv[2] << "\n";
    return 1;
  }
  if (argc != 1) {
    std::cerr << "usage: card_reference [--check FILE]\n";
    return 2;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
