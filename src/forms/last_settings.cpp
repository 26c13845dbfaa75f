// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/last_settings.h"

#include "app/data.h"
#include "forms/job.h"

namespace forms {

// Both menu actions work on data.current_job, which Job::get_settings() sets, and do nothing while
// it is null.
void disp_current_settings(app::Data& data) {
  if (data.current_job) data.current_job->disp_settings(data);
}

void save_current_settings(app::Data& data) {
  if (data.current_job) data.current_job->savejob(data);
}

}  // namespace forms
