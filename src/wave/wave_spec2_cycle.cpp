// The cycle of the second spectrum file in file-based steering: a chain of wave runs, each on a
// simulation file of a steering-cycle path, that takes its second-view spectra one cycle further
// down the second spectrum file. The cycle number is kept in "wave1.dat" in the working folder.
#include <fstream>
#include <string>

#include "common/diag.hpp"
#include "common/strings.hpp"
#include "common/listread.hpp"
#include "common/run_mode.hpp"
#include "common/run_vars.hpp"
#include "wave/wave_msg.hpp"
#include "wave/wave_spec.hpp"
#include "wave/wave_vars.hpp"

namespace tav {

namespace {

constexpr const char* kCycleFile = "wave1.dat";

// Reads past one record of the second spectrum file: its stamp line and its energies. False
// when the file ends or a value cannot be read.
bool skip_record(CardFile& f) {
  const WaveSpecVars::State& sp = wave_spc.state;
  std::string stamp;
  if (!f.read_line(stamp)) return false;
  ListReader r(f);
  real e = 0;
  const int n = sp.wave_nfreq_in * sp.wave_ndir_in;
  for (int k = 1; k <= n && r.ok(); ++k) r(e);
  return r.ok();
}

// Back to the first record: the file opened afresh, its header line and frequency list read past.
void rewind_second(CardFile& f) {
  const std::string name = f.name();
  f.close();
  if (!f.open(name)) diag_print_error("Could not open file: " + name);
  std::string head;
  f.read_line(head);
  ListReader r(f);
  real v = 0;
  const int n = wave_spc.state.wave_nfreq_in;
  for (int k = 1; k <= n && r.ok(); ++k) r(v);
  if (!r.ok()) wave_read_error("the frequency list", f, r.status());
}

}  // namespace

void wave_spec2_cycle() {
  const WaveVars::Settings& o = wave.settings;
  const WaveVars::State& s = wave.state;
  int cycle = 0;
  if (run.run_mode != kRunCoupled && file_exists(kCycleFile)) {
    CardFile c;
    if (!c.open(kCycleFile)) diag_print_error(std::string("Could not open file: ") + kCycleFile);
    ListReader r(c);
    r(cycle);
    if (!r.ok()) wave_read_error("the cycle number of the second spectrum file (an integer)", c, r.status());
    if (o.sw.steering_cycle && o.iidate == 1) {
      cycle = 0;
      wave_say(wave_free({"*** 2nd Wave Steering No.1 Cycle ***"}));
    }
  }
  if (!s.wave_spc2_open) return;
  if (o.sw.steering_cycle && o.iidate == 2) cycle = 1;
  if (!o.sw.steering_cycle) return;
  CardFile& f = wave.work.spec2_file;
  const int skip = cycle * wave_spc.state.wave_nspc2_hdr;
  bool more = true;
  for (int k = 1; k <= skip && more; ++k) more = skip_record(f);
  // The record to be used next must be there; past the end the cycle starts again at the top.
  const int at = f.line_number();
  if (more) {
    std::string line;
    real v = 0;
    more = f.read_line(line);
    if (more) {
      ListReader r(line);
      r(v);
      more = r.ok();
    }
  }
  if (!more) {
    rewind_second(f);
    cycle = 0;
  } else {
    while (f.line_number() > at) f.backspace();
  }
  {
    std::ofstream out(kCycleFile, std::ios::trunc);
    out << " " << cycle + 1 << "\n";
    if (!out) diag_print_error(std::string("Could not write file: ") + kCycleFile);
  }
  wave_say("");
  for (const std::string& l :
       {wave_free({" *** Please check Cycle Number ***"}), wave_free({"     You are in Cycle", cycle + 1}),
        wave_free({"     Check Cycle Number is correct not!!"}), wave_free({" *** Modify wave1.dat for correct cycle?"})})
    wave_say(l);
  wave_say("");
}

}  // namespace tav
