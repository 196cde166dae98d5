// Asking the cache ahead for memory that a step will read.
#pragma once

#include <cstddef>

// Asks the cache for the `bytes` from `begin`; nothing for a null range. It changes no number.
void fetchIntoCache(const void* begin, std::size_t bytes);
