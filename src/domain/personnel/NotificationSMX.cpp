// The notification hub.
#include "domain/personnel/NotificationSMX.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StartupCode.h"

namespace {

// The unit's state: the hub (owned) and whether the unit has shut down.
TNotificationSMX* GHub = nullptr;
// Finalization sets it, and until then FreeInstance refuses to free the hub.
bool GShutDown = false;

INotificationSubscriber* AsSubscriber(TObject* AObject) { return dynamic_cast<INotificationSubscriber*>(AObject); }

}  // namespace

TNotificationSMX* TNotificationSMX::NewInstance() {
    if (!GHub) GHub = new TNotificationSMX();
    return GHub;
}

void TNotificationSMX::FreeInstance() {
    if (!GShutDown)
        throw Exception(u"TNotificationSMX: Don't Free the TNotificationSMX Singleton. It'll be Freed automatically!");
    // Cleared before the object goes, so the global does not point to a freed hub.
    if (GHub == this) GHub = nullptr;
    delete this;
}

int TNotificationSMX::Add(TObject* ASubscriber, TNotificationSet Notifications) {
    try {
        INotificationSubscriber* subscriber = AsSubscriber(ASubscriber);
        if (!subscriber) return -1;
        // The set is kept by the subscriber and not by the hub; DoNotify asks for it through
        // GetNotifications. If this call raises, an existing entry stays where it was in the list,
        // because Remove comes later.
        subscriber->SetNotifications(Notifications);
        Remove(ASubscriber);
        return TObjectList<TObject>::Add(std::unique_ptr<TObject>(ASubscriber));
    } catch (...) {
        return -1;
    }
}

void TNotificationSMX::Remove(TObject* ASubscriber) {
    const int index = IndexOf(ASubscriber);
    if (index >= 0) Delete(index);
}

void TNotificationSMX::DoNotify(TObject* Sender, TNotificationType NotifyEvent, void* CustomData) {
    // Counting down gives newest first, and an entry that removes itself does not shift the ones
    // still to come. With three entries, if the handler at 2 removes two of them, index 1 is past
    // the end and is skipped, and 0 follows.
    for (int i = Count() - 1; i >= 0; --i) {
        // A subscriber may unsubscribe itself or others while it handles the notification.
        if (i >= Count()) continue;
        try {
            INotificationSubscriber* subscriber = AsSubscriber(Items(i));
            if (!subscriber || !subscriber->GetNotifications().Contains(NotifyEvent)) continue;
            bool handled = false;
            subscriber->HandleNotification(Sender, NotifyEvent, CustomData, handled);
            if (handled) break;
        } catch (...) {
        }
    }
}

TNotificationSMX* GetNotificationSMX() { return TNotificationSMX::NewInstance(); }

namespace NotificationSMX {

VELMORA_STARTUP_CODE void Initialization() {
    GShutDown = false;
    GHub = nullptr;
}

void Finalization() {
    // Must be set first, otherwise FreeInstance raises.
    GShutDown = true;
    if (GHub) GHub->FreeInstance();
}

}  // namespace NotificationSMX
