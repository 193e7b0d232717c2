#include "tests/support/dos_doubles.h"

namespace dos {

int RefusingDos::refuse() {
    ++refused_;
    return ERR_INVALID_FUNCTION;
}

int RefusingDos::open(const char*, int) { return refuse(); }
int RefusingDos::create(const char*) { return refuse(); }
long RefusingDos::read(int, void*, unsigned long) { return refuse(); }
long RefusingDos::write(int, const void*, unsigned long) { return refuse(); }
long RefusingDos::seek(int, long, int) { return refuse(); }
int RefusingDos::commit(int) { return refuse(); }
int RefusingDos::close(int) { return refuse(); }
int RefusingDos::get_file_time(int, FileTime*) { return refuse(); }
int RefusingDos::set_file_time(int, const FileTime&) { return refuse(); }
int RefusingDos::remove(const char*) { return refuse(); }
int RefusingDos::rename(const char*, const char*) { return refuse(); }
int RefusingDos::make_dir(const char*) { return refuse(); }
int RefusingDos::commit_dir(const char*) { return refuse(); }
int RefusingDos::change_dir(const char*) { return refuse(); }
int RefusingDos::get_current_drive() { return refuse(); }
void RefusingDos::set_current_drive(int) { refuse(); }
bool RefusingDos::drive_exists(int) {
    refuse();
    return false;
}
int RefusingDos::get_current_dir(int, char*, int) { return refuse(); }
int RefusingDos::find_first(const char*, unsigned, FindBlock*) { return refuse(); }
int RefusingDos::find_next(FindBlock*) { return refuse(); }
int RefusingDos::get_free_space(int, FreeSpace*) { return refuse(); }
void RefusingDos::set_verify(bool) { refuse(); }
bool RefusingDos::verify() {
    refuse();
    return false;
}

int ForwardingDos::open(const char* path, int mode) { return inner_->open(path, mode); }
int ForwardingDos::create(const char* path) { return inner_->create(path); }
long ForwardingDos::read(int handle, void* buffer, unsigned long count) {
    return inner_->read(handle, buffer, count);
}
long ForwardingDos::write(int handle, const void* buffer, unsigned long count) {
    return inner_->write(handle, buffer, count);
}
long ForwardingDos::seek(int handle, long offset, int origin) {
    return inner_->seek(handle, offset, origin);
}
int ForwardingDos::commit(int handle) { return inner_->commit(handle); }
int ForwardingDos::close(int handle) { return inner_->close(handle); }
int ForwardingDos::get_file_time(int handle, FileTime* time) {
    return inner_->get_file_time(handle, time);
}
int ForwardingDos::set_file_time(int handle, const FileTime& time) {
    return inner_->set_file_time(handle, time);
}
int ForwardingDos::remove(const char* path) { return inner_->remove(path); }
int ForwardingDos::rename(const char* from, const char* to) { return inner_->rename(from, to); }
int ForwardingDos::make_dir(const char* path) { return inner_->make_dir(path); }
int ForwardingDos::commit_dir(const char* path) { return inner_->commit_dir(path); }
int ForwardingDos::change_dir(const char* path) { return inner_->change_dir(path); }
int ForwardingDos::get_current_drive() { return inner_->get_current_drive(); }
void ForwardingDos::set_current_drive(int drive) { inner_->set_current_drive(drive); }
bool ForwardingDos::drive_exists(int drive) { return inner_->drive_exists(drive); }
int ForwardingDos::get_current_dir(int drive, char* buffer, int size) {
    return inner_->get_current_dir(drive, buffer, size);
}
int ForwardingDos::find_first(const char* spec, unsigned attributes, FindBlock* block) {
    return inner_->find_first(spec, attributes, block);
}
int ForwardingDos::find_next(FindBlock* block) { return inner_->find_next(block); }
int ForwardingDos::find_close(FindBlock* block) { return inner_->find_close(block); }
int ForwardingDos::same_file(const char* a, const char* b) { return inner_->same_file(a, b); }
int ForwardingDos::get_free_space(int drive, FreeSpace* space) {
    return inner_->get_free_space(drive, space);
}
void ForwardingDos::set_verify(bool on) { inner_->set_verify(on); }
bool ForwardingDos::verify() { return inner_->verify(); }

}  // namespace dos
