/*
 * Points environment variables elsewhere for the lifetime of an object and puts them back after.
 * The environment belongs to the whole process, so objects that change the same variable must go
 * in reverse order of their making, as nested scopes do.
 */
#include "platform/testing/TestHome.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace nw::testing {
namespace {

// `had` keeps a variable that was unset apart from one that was set but empty.
void restore(const char* name, bool had, const std::string& value) {
    if (had) {
        ::setenv(name, value.c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

}  // namespace

TestHome::TestHome() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/nw-test-XXXXXX";
    // mkdtemp replaces the six X in place, so tmpl then holds the real folder name.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("TestHome: mkdtemp failed");
    root_ = tmpl;
    std::filesystem::create_directories(home());
    std::filesystem::create_directories(tmp());
    // The old values must be saved before the setenv calls below replace them.
    if (const char* h = std::getenv("NOTEWEAVE_HOME")) { hadHome_ = true; oldHome_ = h; }
    if (const char* t = std::getenv("TMPDIR")) { hadTmp_ = true; oldTmp_ = t; }
    ::setenv("NOTEWEAVE_HOME", home().c_str(), 1);
    ::setenv("TMPDIR", tmp().c_str(), 1);
}

TestHome::~TestHome() {
    restore("NOTEWEAVE_HOME", hadHome_, oldHome_);
    restore("TMPDIR", hadTmp_, oldTmp_);
    std::error_code ec;
    // The error_code form does not throw on a file that can't be removed, which would end the
    // program inside a destructor.
    std::filesystem::remove_all(root_, ec);
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        had_ = true;
        // A copy is kept, since the pointer from getenv may not outlive the change below.
        old_ = old;
    }
    if (value) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
    if (had_) {
        ::setenv(name_.c_str(), old_.c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

}  // namespace nw::testing
