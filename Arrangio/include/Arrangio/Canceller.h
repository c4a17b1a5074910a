// A cancellation flag shared between a request and the worker that serves it.
#pragma once

#include <atomic>

#include "Arrangio/Export.h"

namespace Arrangio {

class ARRANGIO_EXPORT Canceller {
public:
    // Any thread. Sets the flag; it is never cleared again.
    void cancel();
    // Any thread.
    bool isCanceled() const;

private:
    std::atomic<bool> isCanceled_{false};
};

}  // namespace Arrangio
