// SPDX-License-Identifier: GPL-3.0-or-later
// The picture: File > "Define picture", and the same assignment made from any tool's form
// that asks for the picture's size, lens density and fitting.
#pragma once

#include <string>

#include "lenticular/picture/picture.h"

namespace app {
struct Data;
}
namespace forms {
class Job;
}

namespace tools {

/// File > "Define picture": the form, then the picture defined, fitted and summarised.
void define_picture(app::Data& data);

/// Defines the picture from a submitted and read form with pictw, picth, lpi and "Fitting";
/// fits it to the active sequence when there is one.
void define_picture_no_ui(app::Data& data, const forms::Job& job);

/// The picture define_picture_no_ui would make from the form's converted values, without
/// changing anything: what a form's check reads before the form is accepted.
lenticular::Picture form_picture(const app::Data& data, const forms::Job& job);

/// The help text of the Define picture form.
std::string define_picture_help();

}  // namespace tools
