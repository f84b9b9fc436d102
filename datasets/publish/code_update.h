// The update of one law of a data folder from its page, in steps: read what the folder has,
// fetch, import, compare and judge, build the new codes beside the old, replace them.
#pragma once

#include <string>

#include "library_update.h"
#include "update_support.h"

namespace qv::datasets {

// `stem1252` is the law's base name, a plain name of the folder.
CodeUpdate UpdateOne(UpdateContext& context, const std::string& stem1252);

}  // namespace qv::datasets
