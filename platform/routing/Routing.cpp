// The controller's lists: adding twice keeps one entry, removing a missing
// one does nothing.
#include "platform/routing/Routing.h"

#include <algorithm>

namespace nw::platform::routing {

namespace {
// Shared pointers compare by the object they point to, so two separate triggers of the same kind
// both stay in the list. A null item is ignored.
template <class T>
void addOnce(std::vector<std::shared_ptr<T>>& list, std::shared_ptr<T> item) {
    if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}
// std::remove moves the kept entries forward in their order and erase cuts off the rest; without a
// match that rest is empty and the list stays as it was.
template <class T>
void removeItem(std::vector<std::shared_ptr<T>>& list, const std::shared_ptr<T>& item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
}  // namespace

void Controller::addTrigger(std::shared_ptr<Trigger> trigger) { addOnce(triggers_, std::move(trigger)); }
void Controller::removeTrigger(const std::shared_ptr<Trigger>& trigger) { removeItem(triggers_, trigger); }
void Controller::addAudioSenderPort(std::shared_ptr<AudioSenderPort> port) { addOnce(ports_, std::move(port)); }
void Controller::removeAudioSenderPort(const std::shared_ptr<AudioSenderPort>& port) { removeItem(ports_, port); }

}  // namespace nw::platform::routing
