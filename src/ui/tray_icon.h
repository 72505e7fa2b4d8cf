#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class QSystemTrayIcon;
class QWidget;

namespace vantrel::ui {

// The notification-area icon record, laid out as the platform's first icon record
// (88 bytes on 32-bit Windows). The window fills it once when it is created; every
// later call passes the same record with at most its icon and tip changed.
struct NotifyIconData {
    std::uint32_t cbSize = 0;
    QPointer<QWidget> hWnd; // receives the notifications
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    QIcon hIcon;
    std::array<char, 64> szTip{};
};

inline constexpr std::uint32_t kNotifyIconDataSize = 88;
inline constexpr std::uint32_t kTrayIconId = 2;

// uFlags: which of the record's fields an add or a change takes.
inline constexpr std::uint32_t kNifMessage = 0x1;
inline constexpr std::uint32_t kNifIcon = 0x2;
inline constexpr std::uint32_t kNifTip = 0x4;

// The window message the icon's notifications arrive as (the user range's second).
inline constexpr std::uint32_t kTrayCallbackMessage = 0x401;

// The mouse messages a notification carries.
inline constexpr std::uint32_t kWmLButtonUp = 0x202;
inline constexpr std::uint32_t kWmLButtonDblClk = 0x203;
inline constexpr std::uint32_t kWmRButtonDown = 0x204;
inline constexpr std::uint32_t kWmMButtonUp = 0x208;

// Writes the whole 64-byte tip block: at most 63 characters, then NUL bytes to the end.
void setTip(NotifyIconData& data, std::string_view tip);
// The tip up to its NUL.
std::string tipOf(const NotifyIconData& data);

enum class NotifyIconMessage { Add = 0, Modify = 1, Delete = 2 };

// The notification area, holding at most one icon, the program's, as one
// QSystemTrayIcon. Adding shows it, changing sets its picture and tip in place
// (hiding and showing it again would make the tray report clicks twice), removing
// hides it. A change or removal of an icon that is not up, and an add of one that
// is, do nothing and answer false, as the platform's call does; callers ignore it.
class NotifyArea : public QObject {
    Q_OBJECT

public:
    explicit NotifyArea(QObject* parent = nullptr);
    ~NotifyArea() override;

    bool Shell_NotifyIcon(NotifyIconMessage message, const NotifyIconData& data);

    bool isIconUp() const { return up_; }
    QSystemTrayIcon& systemTrayIcon() const { return *tray_; }

signals:
    // A mouse message over the icon, sent to the record's window like the platform's
    // callback message: through the event queue, never from inside the tray's own
    // mouse handling, so that a handler may remove the icon.
    void notification(QWidget* window, std::uint32_t message, std::uint32_t wParam,
                      std::uint32_t lParam);

private:
    QSystemTrayIcon* tray_;
    bool up_ = false;
    QPointer<QWidget> window_;
    std::uint32_t id_ = 0;
    std::uint32_t flags_ = 0;
    std::uint32_t callbackMessage_ = 0;
};

} // namespace vantrel::ui
