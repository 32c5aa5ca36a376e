/*
 * Finds an option by its exact name, case included, or returns null.
 */
#include "settings/long_options.h"

namespace lumatrak {

const LongOption* FindLongOption(std::string_view name) {
  for (const LongOption& option : kLongOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

}  // namespace lumatrak
