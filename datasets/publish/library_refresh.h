#pragma once

// A person's own copy of the library kept up with the installed one: a law whose record in the
// installed library has a later day than the copy's (or that the copy lacks) is built into the
// copy anew from the installed law's Markdown, one law per change of the folder, so that a
// reader sees the whole old law or the whole new one. The laws the person added and the texts an
// update fetched since stay as they are.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::datasets {

struct RefreshRun {
  std::string error;                  // Portuguese, when nothing could be tried
  std::vector<std::string> replaced;  // the base names of the laws built anew (UTF-8), in catalogue order
  std::vector<std::string> kept;      // "<base>: <why>" for each newer law that could not be built
};

// `library` is the installed folder, only read; `copy` the person's, changed under its lock.
// A copy being updated gives the error "outra atualização em curso" and is left alone.
RefreshRun RefreshFromLibrary(const std::string& library, const std::string& copy,
                              const std::atomic<bool>* cancel = nullptr, const std::function<void()>& onStep = {});

// DD/MM/AAAA as a number that orders the days (AAAAMMDD); 0 for anything else.
int DayOrder(std::string_view day);

}  // namespace qv::datasets
