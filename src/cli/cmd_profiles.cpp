// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch profiles list|show|save|import|export: the lens and printer profiles of the
// data folder, the same ones Lens > "Profiles…" keeps in the window. A damaged profile file
// is reported on standard error and skipped; the others are still listed.
#include <cctype>
#include <iostream>

#include "cli/command.h"
#include "cli/profile_option.h"
#include "lenticular/profiles/profile_store.h"

namespace {

namespace fs = std::filesystem;

// Each subcommand checks its own options and its count of positional arguments, then reads or
// changes the profiles in the folder that cli::batch_profiles_folder names. They share no state in
// memory, so what one run saves reaches the next only through that folder. Save and its help both
// walk lenticular::profile_items, so an item added there becomes an option and a help line with no
// change here. A wrong count of arguments ends in a usage error before the folder is touched.
void report_damaged(const std::vector<std::string>& damaged) {
  for (const std::string& message : damaged) std::cerr << "Skipped: " << message << "\n";
}

void require_positional(const cli::Args& args, std::size_t count, const char* what) {
  if (args.positional().size() != count) throw cli::UsageError(std::string("Give ") + what);
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, and a plain char can be negative for bytes above 127. The work goes byte by byte, so a
// multibyte letter is not folded as a whole.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

int run_list(const cli::Args& args) {
  args.allow_only({});
  if (args.positional().size() > 1) throw cli::UsageError("Give at most one text to look for");
  const std::string wanted = args.positional().empty() ? "" : lower(args.positional()[0]);
  const lenticular::ProfileShelf shelf = lenticular::read_profiles(cli::batch_profiles_folder());
  for (const lenticular::Profile& profile : shelf.profiles) {
    const std::string summary = lenticular::profile_summary(profile);
    // Both sides are lowered for the comparison only; the summary is printed with its own case.
    if (lower(summary).find(wanted) != std::string::npos) std::cout << summary << "\n";
  }
  report_damaged(shelf.damaged);
  return 0;
}

int run_show(const cli::Args& args) {
  args.allow_only({});
  require_positional(args, 1, "the profile's name");
  std::cout << lenticular::profile_description(
      lenticular::find_profile(cli::batch_profiles_folder(), args.positional()[0]));
  return 0;
}

// The name is left out because save takes it as the positional argument, so --name is refused as
// an unknown option.
std::vector<std::string> item_options() {
  std::vector<std::string> options;
  for (const lenticular::Field& item : lenticular::profile_items())
    if (item.key != "name") options.push_back(item.key);
  return options;
}

int run_save(const cli::Args& args) {
  args.allow_only(item_options());
  require_positional(args, 1, "the profile's name");
  const fs::path folder = cli::batch_profiles_folder();
  const std::string& name = args.positional()[0];
  const bool exists = lenticular::has_profile(folder, name);
  // An existing profile is loaded first, so items without an option keep their stored values
  // through the save.
  lenticular::Profile profile = exists ? lenticular::find_profile(folder, name) : lenticular::Profile(name);
  // Options are applied in the order of the item table, not in that of the command line. Presence
  // decides, not content: an option given with an empty value still reaches set_text, while one
  // left out does not.
  for (const std::string& key : item_options())
    if (args.has(key)) profile.set_text(key, args.text(key));
  // A pitch given without its date was measured today.
  if (args.has("lpi") && !args.has("lpi_date") && profile.pitch_measured())
    profile.set_text("lpi_date", lenticular::profile_today());
  // The save comes after all items are set, so an exception from one of them leaves the stored
  // profile as it was.
  lenticular::save_profile(folder, profile);
  std::cout << (exists ? "Saved profile " : "Made profile ") << lenticular::profile_summary(profile) << "\n";
  return 0;
}

int run_import(const cli::Args& args) {
  args.allow_only({"replace"});
  require_positional(args, 1, "the profile file to import");
  // Only the presence of --replace counts; it is passed on as a true or false value and no text is
  // read from it.
  const lenticular::Profile profile =
      lenticular::import_profile(cli::batch_profiles_folder(), args.positional()[0], args.has("replace"));
  std::cout << "Imported profile " << lenticular::profile_summary(profile) << "\n";
  return 0;
}

int run_export(const cli::Args& args) {
  args.allow_only({});
  require_positional(args, 2, "the profile's name and the file to write");
  lenticular::export_profile(cli::batch_profiles_folder(), args.positional()[0], args.positional()[1]);
  return 0;
}

std::string list_help() {
  return "  TEXT  list only the profiles whose name, printer, lens or pitch holds TEXT, in any case\n";
}
std::string show_help() { return "  NAME  the profile's name\n"; }
std::string export_help() { return "  NAME  the profile's name\n  FILE  the file to write\n"; }

// The text is built from the item table at each call. Items whose type is not text also get a
// description of the values they accept.
std::string save_help() {
  std::string text =
      "  NAME  the profile to make, or to change: options not given keep their values; an empty value "
      "(--notes \"\") clears one\n";
  for (const lenticular::Field& item : lenticular::profile_items()) {
    if (item.key == "name") continue;
    text += "  --" + item.key + "  " + item.label;
    if (item.type != "text") text += ", " + lenticular::profile_accepts(item);
    if (item.key == "lpi_date") text += " [today, when --lpi is given]";
    text += "\n";
  }
  return text;
}

}  // namespace

KORVANE_BATCH_COMMAND({"profiles list", "profiles list [TEXT]", run_list, list_help});
KORVANE_BATCH_COMMAND({"profiles show", "profiles show NAME", run_show, show_help});
KORVANE_BATCH_COMMAND({"profiles save", "profiles save NAME [--hppi PPI] [--lpi LPI] [--views N] [--gamma G] [any item below]", run_save, save_help});
KORVANE_BATCH_COMMAND({"profiles import", "profiles import [--replace] FILE", run_import,
                       [] { return std::string("  --replace  replace a profile of the same name\n  FILE  a profile file\n"); },
                       {"replace"}});
KORVANE_BATCH_COMMAND({"profiles export", "profiles export NAME FILE", run_export, export_help});
