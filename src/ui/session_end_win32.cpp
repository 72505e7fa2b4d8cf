#include "ui/session_end.h"

#include <QGuiApplication>
#include <QObject>

namespace vantrel::ui {

// Windows asks every program before the session ends; Qt passes that on as a request
// to save the program's data.
void onSessionEnd(QObject* context, std::function<void()> handler) {
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, context,
                     [handler = std::move(handler)] { handler(); });
}

} // namespace vantrel::ui
