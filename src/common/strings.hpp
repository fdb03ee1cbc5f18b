// Text and file-name utilities on the model's blank-padded texts: splitting a file name into
// folder, base name and extension, case changes, trimmed lengths, quoted parts and file deletion.
// Texts are held without trailing blanks; file names may mix both folder separators, "\" and
// "/", since they come from card files, command lines and model data files alike.
#pragma once
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tav {

// Splits a file name at its last "\" or "/" and at the last "." after it. The folder keeps its
// trailing separator, the extension loses its dot; every part keeps its case. A name without a
// dot after its last separator has an empty extension.
void fileparts(std::string_view name, std::string& folder, std::string& base, std::string& ext);

// Folder part alone: the name up to and including its last "\" or "/"; empty when there is none.
void filepath(std::string_view name, std::string& folder);

// Extension alone, measured from the first separator ("\" before "/"): the text after the last
// "." that lies beyond it. For a name whose final part has no dot but a folder has one, this is
// the text after that folder's dot (separators included), unlike the extension of fileparts.
void fileext(std::string_view name, std::string& ext);

// In-place character changes; other characters are left as they are.
void underscore2blank(std::string& text);  // every "_" becomes a blank
void uppercase(std::string& text);         // a-z become A-Z
void lowercase(std::string& text);         // A-Z become a-z

// The first `len` characters of the text (its full length) without trailing blanks: their count.
int trim_len(std::string_view text, int len);

// Keeps the part between the first pair of double quotes; a text without a pair is unchanged.
void strip_quotes(std::string& text);

// A folder text that ends in its separator: a blank text stays blank (the current folder); any
// other gets "/" when it ends in neither "\" nor "/". Card words end at a slash, so a folder
// written "out/" arrives as "out" and gets its separator back here.
std::string as_folder(std::string_view text);

// True for a name that no folder can be put in front of: one beginning with "/" or "\", or with
// a drive letter and a colon ("C:").
bool file_is_absolute(std::string_view name);

// Files named inside a control file (a card file, a wave simulation file, a parent control file)
// lie relative to the folder of that file, whatever the current folder. `folder` is that folder
// with its trailing separator, blank for the current folder; a blank or absolute name stays as it
// is (trailing blanks removed).
//
// file_beside: the name joined to the folder; output files are written there.
std::string file_beside(std::string_view folder, std::string_view name);

// file_find: the file an input name means. The name beside its control file when that exists;
// otherwise, when a file of that name exists from the current folder, the name as given (a deck
// written against the folder it is run from still runs); otherwise the name beside the control
// file, which is what a message reporting the file missing names.
std::string file_find(std::string_view folder, std::string_view name);

// Deletes the file when it exists; a file that cannot be removed is left silently.
void file_delete(const std::string& name);

// Whether a regular file (or a link to one) of that name exists; a blank name, a folder or a
// name that cannot be examined is none.
bool file_exists(const std::string& name);

// Whether the word is one of the names (whole words, case kept): a braced list of names, or any
// range of texts such as a std::array of card names.
template <class Names = std::initializer_list<std::string_view>>
bool is_one_of(std::string_view word, const Names& names) {
  return std::find(std::begin(names), std::end(names), word) != std::end(names);
}

}  // namespace tav
