// The process-wide notification hub: objects that implement INotificationSubscriber subscribe to the
// notifications they want and hear of them, newest subscriber first, until one of them reports the
// notification handled. The hub does not own its subscribers; a subscriber leaves it with Remove before
// it is freed.
#pragma once

#include "domain/personnel/NotificationTL.h"
#include "platform/rtl/ObjectList.h"

// {0978657B-C6A2-487E-8F1A-A5CB489617AC}
inline constexpr const char16_t* IID_INotificationSubscriber = u"{0978657B-C6A2-487E-8F1A-A5CB489617AC}";

class INotificationSubscriber {
public:
    virtual TNotificationSet GetNotifications() = 0;
    virtual void SetNotifications(TNotificationSet ASet) = 0;
    virtual void HandleNotification(TObject* Sender, TNotificationType NotifyEvent, void* CustomData,
                                    bool& Handled) = 0;

protected:
    ~INotificationSubscriber() = default;
};

class TNotificationSMX : public TObjectList<TObject> {
public:
    // The hub of GetNotificationSMX: made on first use, the same object afterwards.
    static TNotificationSMX* NewInstance();
    // Frees the hub; refused (Exception) until the unit's shut-down has run.
    void FreeInstance();

    // Subscribes ASubscriber to Notifications: a subscriber already in the list moves to its end.
    // The subscriber's position, or -1 when it does not implement the interface or the subscription
    // failed.
    int Add(TObject* ASubscriber, TNotificationSet Notifications);
    // Takes ASubscriber out of the list (not freed); nothing when it is not in it.
    void Remove(TObject* ASubscriber);
    // Hands the notification to each subscriber that wants it, newest first, until one sets Handled.
    // A subscriber that raises is skipped.
    void DoNotify(TObject* Sender, TNotificationType NotifyEvent, void* CustomData);

private:
    TNotificationSMX() : TObjectList<TObject>(false) {}
    ~TNotificationSMX() override = default;
};

// The hub, made on first use.
TNotificationSMX* GetNotificationSMX();

namespace NotificationSMX {
void Initialization();
// Frees the hub (not its subscribers).
void Finalization();
}  // namespace NotificationSMX
