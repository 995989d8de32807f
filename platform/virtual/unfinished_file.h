// The file a rewrite makes to take another's place, until the rename puts it
// there: a signal that ends the process removes it, so that no half-made copy
// is left beside the file it was to replace.
#pragma once

namespace virtual_pc::unfinished_file {

// Makes the entry `name` of `directory` as openat with O_CREAT | O_EXCL
// does, and notes it until it is forgotten, the one open on `replacing` being the
// file it is to replace. No signal ends the process between the two.
int make(int directory, const char* name, int flags, unsigned mode, int replacing);
// Once the entry is renamed or deleted, or left to the caller.
void forget();
void forget(const char* name);  // when it is the one noted
// For a signal handler: removes the noted entry, while it is still the file
// made and the file it was to replace is still in place.
void remove();

}  // namespace virtual_pc::unfinished_file
