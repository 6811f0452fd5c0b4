// One field of the kernel's status text for this process (/proc/self/status),
// read afresh on each call: what the process could otherwise learn only by
// changing it (its file mode mask) or not at all (whether a tracer is on it).
#pragma once

#include <string>

// The field's text after "key:", blanks taken off its front; false where
// the text cannot be read or has no such field.
bool plat_proc_status_field(const char* key, std::string& value);
