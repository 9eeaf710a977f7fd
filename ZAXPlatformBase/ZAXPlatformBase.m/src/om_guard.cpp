// The object-model guard over the process-wide recursive mutex of the component model.
#include "om_guard.h"

#include <mutex>

namespace {

// Created on first use and deliberately never destroyed: module objects may take the guard while the
// process unloads its libraries, after function-local statics would have been destroyed.
std::recursive_mutex& ObjectModelMutex() {
  static std::recursive_mutex* const mutex = new std::recursive_mutex;
  return *mutex;
}

}  // namespace

om_guard::om_guard() noexcept { ObjectModelMutex().lock(); }

om_guard::~om_guard() { ObjectModelMutex().unlock(); }
