// SPDX-License-Identifier: GPL-3.0-or-later
// Data: the session context. One instance per run, made by get_data() at start-up and
// handed by reference to every menu command and tool. It owns no widgets: the widget
// fields point into the main window, which owns them. Everything runs on the GUI thread,
// so nothing here is locked.
//
// Unset fields are empty optionals (or null pointers for widgets) until the part of the
// program that sets them has run.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/log.h"
#include "app/tool_registry.h"
#include "app/wait.h"
#include "imaging/image.h"
#include "lenticular/display/lens_simulation.h"
#include "lenticular/observable_text.h"
#include "lenticular/picture/picture.h"
#include "lenticular/sequence/imseq.h"
#include "lenticular/session/history.h"
#include "lenticular/settings/paths_file.h"
#include "lenticular/settings/preferences.h"
#include "lenticular/settings/setting_value.h"

class QAction;
class QFrame;
class QMenu;
class QMenuBar;
class QPushButton;

namespace forms {
class Job;
}

namespace app {

class BackgroundCanvas;
class MainWindow;

/// Run switches.
struct General {
  /// Settings forms are built without a window, and processed_actions does nothing.
  /// On only while the preferences are loaded at start-up.
  bool run_as_function = false;
  /// A settings form works as the preferences form.
  bool edit_preferences = false;
  /// start_new clears the work area; a tool may switch it off for one call.
  bool clear_on_new = true;
};

/// Configuration of the parallax measurement panel, overwritten by the tools that open it.
struct ParallaxMeasurement {
  std::vector<std::string> buttons{"set front parallax", "set back parallax"};
  std::string header = "Parallax measurement";
  std::string help_text;
};

/// The compact tool's last submitted settings.
struct Average {
  std::optional<long long> nim_av;
  std::optional<double> pictw;
  std::optional<double> picth;
  std::optional<double> lpi;
};

/// The one enabled state that events set rather than the session's state implies: the
/// sequence tools, enabled by the first sequence and never disabled again. update_actions()
/// derives every other item and button from the session (the history, the picture).
struct MenuState {
  /// Every item of the four sequence-tool tuples; "Resize" also needs a defined picture.
  bool sequence_tools = false;
};

/// The last print made, as the lens simulation finds it: while the print's viewer shows a
/// print held in memory, its pixels (shared with the viewer's, never a copy); otherwise the
/// file it was written to; and its lens grid.
struct LastPrint {
  imaging::Image image;
  std::optional<std::filesystem::path> file;
  lenticular::SimulatedPrint print;
  LastPrint shared() const { return {image.share(), file, print}; }
};

struct Data {
  explicit Data(MainWindow* root);
  Data(const Data&) = delete;
  Data& operator=(const Data&) = delete;
  ~Data();

  // --- Window and screen
  MainWindow* root;
  /// Screen size in device-independent pixels, measured at construction.
  int screen_width = 0;
  int screen_height = 0;
  int workflow_frame_width = 130;
  double background_image_aspect = 1.8;
  QString system_bg = "#F0F0F0";
  QImage background_image;  ///< null until setup_root
  std::optional<int> root_width;
  std::optional<int> root_height;
  BackgroundCanvas* bc = nullptr;
  QFrame* workflow_frame = nullptr;
  QPushButton* rbutton = nullptr;
  QPushButton* ubutton = nullptr;
  QPushButton* redobutton = nullptr;
  QMenuBar* menubar = nullptr;
  QMenu* filemenu = nullptr;
  QMenu* seqmenu = nullptr;
  QMenu* sequence_edit_menu = nullptr;
  QMenu* plane_menu = nullptr;
  QMenu* image_edit_menu = nullptr;
  QMenu* lensmenu = nullptr;
  QMenu* testmenu = nullptr;
  QMenu* helpmenu = nullptr;
  /// The items that seqmenu_switch_state() switches, by label (empty until the menus exist).
  std::vector<QString> sequence_edit_menu_items;
  std::vector<QString> plane_menu_items;
  std::vector<QString> image_edit_menu_items;
  std::vector<QString> seqmenu_items;
  /// Every menu item by its label (labels are unique across the menus).
  std::map<QString, QAction*> menu_actions;
  MenuState menu_state;

  // --- Identity and titles
  /// Name of the tool that ran last; titles its form, dialogs and the exit log line.
  QString softname = "Korvane 10";
  const QString root_title = "Korvane 10";
  QString root_title_with_path = "Korvane 10";
  QString root_title_with_path_unsaved = "Korvane 10";
  /// The build's version (lenticular::program_version).
  QString version;
  /// softname + " Version: " + version, composed at construction.
  QString about;
  /// First five characters of the platform's name: "Linux", "macOS", "Windo".
  QString OS;

  // --- Files and preferences
  std::filesystem::path user_data;
  std::filesystem::path logfile;
  Log logging;
  std::filesystem::path paths_file;
  /// Last folder (or file) read from ("in") and written to ("out"); empty means the
  /// working folder. Write the paths file (lenticular::savepaths) after every change.
  lenticular::PathsMap paths{{"in", ""}, {"out", ""}};
  std::filesystem::path preferences_file;
  lenticular::Preferences preferences;
  /// What the start-up load refused in the preferences file, said once the main window
  /// is up (empty when every value was taken).
  QString refused_preferences;

  // --- Sequence and history
  lenticular::Imseq imseq;
  /// The views on show: the history's current state, shared. Only the lifecycle sets it
  /// (lifecycle.h); tools read it and hand their new views to processed_actions. It, the
  /// history's states and imseq.im share pixels (imaging::Image::share): tools make new
  /// views rather than write these in place, and a write gives an image its own copy first.
  imaging::Sequence active_seq;
  /// Views derived from the active sequence and cached by the preview and compact tools.
  std::optional<imaging::Sequence> active_seq_view;
  /// Every state of the views on show, step by step: Undo, Redo, Reset, unsaved work.
  lenticular::History history;
  /// What tools made without changing the views (prints, patterns, GIFs, analyses),
  /// oldest first; never part of the history.
  std::vector<lenticular::Output> outputs;
  /// The settings form whose settings were last converted.
  std::shared_ptr<forms::Job> current_job;
  /// The physical picture of the views on show (the history's current state keeps it).
  lenticular::Picture picture;
  /// The picture summary shown at the top of the workflow panel (make_pictdata_text).
  lenticular::ObservableText picture_data;
  /// Densities of the last print or pattern made, pixels per inch.
  std::optional<double> hppi;
  std::optional<double> vppi;
  /// The last print made (the lens simulation's default print).
  std::optional<LastPrint> last_print;
  /// Pre-filled interlace settings handed to the interlace tool by another tool.
  std::optional<lenticular::Settings> Korvane;
  General general;
  ParallaxMeasurement parallax_measurement;
  Average average;

  // --- Services
  /// The tools of the menu items and workflow buttons (handed over at start-up).
  ToolTable tools;
  /// Message boxes and file dialogs (QtDialogs in the application, scripted in tests).
  std::shared_ptr<Dialogs> dialogs;
  /// Waits for work-area frames (wait.h).
  Waits waits;
  /// True while run_long_work computes; input to the main window is blocked meanwhile.
  bool long_work_running = false;
  /// Available physical memory in bytes (the import's memory check, the interlace's
  /// choice between a print in memory and one made band by band); tests replace it.
  std::function<std::optional<std::uint64_t>()> available_memory;
  /// Bytes free on the disk a file would be written to (the room check before a print is
  /// written); tests replace it.
  std::function<std::optional<std::uint64_t>(const std::filesystem::path&)> free_disk_space;
};

/// Available physical memory in bytes: data.available_memory when a test set it, the
/// system's figure otherwise; empty when unknown.
std::optional<std::uint64_t> memory_available(const Data& data);

/// Bytes free for a file written to `path`: data.free_disk_space when a test set it, the
/// system's figure otherwise; empty when unknown.
std::optional<std::uint64_t> disk_space_free(const Data& data, const std::filesystem::path& path);

/// The per-user application data folder of the platform (on Linux the XDG data folder,
/// ~/.local/share), under which "Brivolt/Korvane 10" is created.
std::filesystem::path default_data_root();

/// First five characters of the platform's name ("Linux" here).
QString platform_os();

/// Builds the session context: measures the screen, creates `data_root`/Brivolt/Korvane 10
/// (with any missing parents), deletes the old log file, reads the paths file and loads
/// the preferences. Installs QtDialogs over `root`. Throws lenticular::SettingsFileError
/// or std::runtime_error with a message naming the folder or file when the data folder
/// cannot be created or a file cannot be read.
std::unique_ptr<Data> get_data(MainWindow* root, const std::filesystem::path& data_root);

/// The last step of get_data: replaces data.preferences by those of the preferences file,
/// or by the factory values when there is none (the file is not written). A value the
/// preferences form would refuse keeps its factory value and is named in
/// data.refused_preferences. Throws SettingsFileError when the file cannot be read.
void load_preferences(Data& data);

}  // namespace app
