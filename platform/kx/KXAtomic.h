#pragma once

// Atomic counters on plain unsigned words, with the semantics of the C library's
// atomic_add and atomic_sub_value. Every access to such a word goes through these.
namespace KXAtomic {

// Adds `amount` to `*value`.
void add(unsigned int* value, unsigned int amount);
// Subtracts `amount` from `*value`; gives the value before the subtraction.
unsigned int subValue(unsigned int* value, unsigned int amount);
// Subtracts 1; true while the count stays above 0.
bool testDecrement(unsigned int* value);
// The current value.
unsigned int load(const unsigned int* value);

}  // namespace KXAtomic
