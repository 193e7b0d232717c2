// DOS error codes of host errno values.
#pragma once

namespace dos {

// The DOS error of a host error; fallback for those DOS has no word for.
int error_of(int host_error, int fallback);
// The same, with ENOENT as DISK_GONE.
int gone_or_error_of(int host_error, int fallback);

// The host error of the drive layer's call under way, noted wherever a
// host error becomes a DOS one: forgotten as each call begins, read when
// the call has failed (0 when no host call failed in it).
void forget_host_error();
int noted_host_error();
// Notes a host error that becomes a DOS one without error_of.
void note_host_error(int host_error);

}  // namespace dos
