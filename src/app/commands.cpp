// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commands.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <typeinfo>

namespace app {

// Names the exception being handled and wraps commands so that one which throws is reported on
// standard error with that name and message instead of leaving the wrapper.
std::string describe_current_exception() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  std::string name = type ? type->name() : "unknown exception";
  if (type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
    // When demangling fails, the mangled name stands.
    if (status == 0 && readable) name = readable.get();
  }
  try {
    // Rethrowing is how the message of an exception of unknown type is reached; with none being
    // handled it ends in std::terminate.
    throw;
  } catch (const std::exception& e) {
    return name + ": " + e.what();
  } catch (...) {
    return name;
  }
}

std::function<void()> guarded(const QString& what, std::function<void()> command) {
  return [what, command = std::move(command)] {
    try {
      command();
    } catch (...) {
      std::cerr << "Korvane 10: error in " << what.toStdString() << ": " << describe_current_exception()
                << std::endl;
    }
  };
}

}  // namespace app
