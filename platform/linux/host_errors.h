// DOS error codes of host errno values.
#pragma once

namespace dos {

// The DOS error of a host error; fallback for those DOS has no word for.
int error_of(int host_error, int fallback);
// The same, with ENOENT as DISK_GONE.
int gone_or_error_of(int host_error, int fallback);

}  // namespace dos
