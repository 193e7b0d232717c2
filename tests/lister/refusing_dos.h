// A DOS file service that passes every call to another one, except that it
// refuses to create or open the paths it is told to (as a read-only
// directory or an unreadable file would).
#pragma once

#include <set>
#include <string>

#include "platform/dos_api.h"

class RefusingDos : public dos::DosApi {
  public:
    explicit RefusingDos(dos::DosApi* inner) : inner_(inner) {}

    // Paths are compared as given to the call, in upper case.
    void refuse_create(const std::string& path) { refused_create_.insert(upper(path)); }
    void refuse_open(const std::string& path) { refused_open_.insert(upper(path)); }

    int open(const char* path, int mode) override {
        if (refused_open_.count(upper(path))) return dos::ERR_ACCESS_DENIED;
        return inner_->open(path, mode);
    }
    int create(const char* path) override {
        if (refused_create_.count(upper(path))) return dos::ERR_ACCESS_DENIED;
        return inner_->create(path);
    }
    long read(int h, void* b, unsigned long n) override { return inner_->read(h, b, n); }
    long write(int h, const void* b, unsigned long n) override { return inner_->write(h, b, n); }
    long seek(int h, long offset, int origin) override { return inner_->seek(h, offset, origin); }
    int commit(int h) override { return inner_->commit(h); }
    int close(int h) override { return inner_->close(h); }
    int get_file_time(int h, dos::FileTime* t) override { return inner_->get_file_time(h, t); }
    int set_file_time(int h, const dos::FileTime& t) override {
        return inner_->set_file_time(h, t);
    }
    int remove(const char* path) override { return inner_->remove(path); }
    int rename(const char* from, const char* to) override { return inner_->rename(from, to); }
    int make_dir(const char* path) override { return inner_->make_dir(path); }
    int change_dir(const char* path) override { return inner_->change_dir(path); }
    int get_current_drive() override { return inner_->get_current_drive(); }
    void set_current_drive(int drive) override { inner_->set_current_drive(drive); }
    bool drive_exists(int drive) override { return inner_->drive_exists(drive); }
    int get_current_dir(int drive, char* buffer, int size) override {
        return inner_->get_current_dir(drive, buffer, size);
    }
    int find_first(const char* spec, unsigned attributes, dos::FindBlock* block) override {
        return inner_->find_first(spec, attributes, block);
    }
    int find_next(dos::FindBlock* block) override { return inner_->find_next(block); }
    int get_free_space(int drive, dos::FreeSpace* space) override {
        return inner_->get_free_space(drive, space);
    }
    void set_verify(bool on) override { inner_->set_verify(on); }
    bool verify() override { return inner_->verify(); }
    int dos_to_host(const char* d, char* h, int size) override {
        return inner_->dos_to_host(d, h, size);
    }
    int host_to_dos(const char* h, char* d, int size) override {
        return inner_->host_to_dos(h, d, size);
    }
    void drop_caches() override { inner_->drop_caches(); }

  private:
    static std::string upper(std::string text) {
        for (char& c : text)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return text;
    }
    dos::DosApi* inner_;
    std::set<std::string> refused_create_;
    std::set<std::string> refused_open_;
};
