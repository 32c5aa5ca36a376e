// The text readers every input reaches: whole-text integers and reals, dates
// and node addresses. Checks what each promises, beyond not crashing.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "store/node_address.h"
#include "store/real6.h"
#include "text/date.h"
#include "text/text.h"

using namespace lumatrak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const TextToIntResult integer = TextToInt(text);
  if (!integer.ok() && integer.value != 0) std::abort();
  if (integer.error < 0 || static_cast<size_t>(integer.error) > text.size() + 1) std::abort();

  const TextToReal6Result real = TextToReal6(text);
  if (!real.ok() && !real.value.IsZero()) std::abort();
  // Whole numbers that fit both readers agree exactly.
  if (integer.ok() && text.find('$') == std::string_view::npos &&
      (!real.ok() || real.value.Truncated() != integer.value)) {
    std::abort();
  }

  const DateTriple date = ParseDate(text);
  (void)date;

  if (const auto address = ParseNodeAddress(text)) {
    // What reads must read back to the same address.
    if (ParseNodeAddress(FormatNodeAddress(*address)) != address) std::abort();
  }
  return 0;
}
