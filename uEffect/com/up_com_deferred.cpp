// The host's deferred-call list, as the library links and unlinks its entries,
// and the program descriptor helper.
#include "uEffect/com/up_com.h"

namespace keff::up {

// Keeps a doubly linked list of timed calls whose links live inside the entries, and fills a
// descriptor with list pointers and counts. An entry reaches its list through its own head and
// tail pointers, which must be set before the first arming. Arming a linked entry again refreshes
// its fields but keeps its place; a count of zero or less changes nothing, so it does not cancel.
void ArmDeferredCall(DeferredCall* entry, PrmFunction function, Prm* argument, int count, uint32_t priority) {
    if (count <= 0) return;
    entry->countdown = static_cast<uint8_t>(count);
    entry->reload = static_cast<uint8_t>(count);
    entry->function = function;
    entry->argument = argument;
    entry->priority = priority;
    if (entry->linked == 0) {
        entry->previous = *entry->tail;
        entry->next = nullptr;
        if (*entry->head == nullptr) *entry->head = entry;
        else (*entry->tail)->next = entry;
        *entry->tail = entry;
    }
    entry->linked = 127;
}

void CancelDeferredCall(DeferredCall* entry) {
    if (entry->linked == 0) return;
    if (entry->previous) entry->previous->next = entry->next;
    else *entry->head = entry->next;
    if (entry->next) entry->next->previous = entry->previous;
    else *entry->tail = entry->previous;
    // Without this reset the next arming would skip the linking and leave the entry off the list.
    entry->linked = 0;
    entry->previous = nullptr;
    entry->next = nullptr;
}

void SetProgramDescriptor(ProgramDescriptor* d, unsigned bytes1, const void* list1, unsigned bytes2,
                          const void* list2, unsigned bytes3, const void* list3, unsigned bytes4, const void* list4) {
    // Sizes arrive in bytes, so 12 bytes of coefficients count as 3. The lists are kept by pointer
    // and must outlive the descriptor's use.
    d->coefficientCount = static_cast<uint16_t>(bytes1 / 4);
    d->coefficients = static_cast<const uint32_t*>(list1);
    d->addressCount = static_cast<uint16_t>(bytes2 / 8);
    d->addresses = static_cast<const AddressSetting*>(list2);
    d->oscillatorCount = static_cast<uint16_t>(bytes3 / 6);
    d->oscillators = static_cast<const OscillatorSetting*>(list3);
    d->fourthCount = static_cast<uint16_t>(bytes4 / 8);
    d->fourth = list4;
}

}  // namespace keff::up
