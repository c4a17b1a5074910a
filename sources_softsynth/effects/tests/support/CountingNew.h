// A counting global operator new/delete for this test binary: while a
// RealTimeScope is open on a thread, every allocation or free there counts.
#pragma once

namespace keff::fxtest {

int AllocationsCounted();

class RealTimeScope {
public:
    RealTimeScope();
    ~RealTimeScope();
    RealTimeScope(const RealTimeScope&) = delete;
    RealTimeScope& operator=(const RealTimeScope&) = delete;
};

}  // namespace keff::fxtest
