// SPDX-License-Identifier: MIT
// A status tray as a desktop panel runs one, for tests: on the session bus it is the
// StatusNotifierWatcher that items register with and the host that shows them. It does
// with the registered item what a panel does, one command a line on standard input, and
// answers on standard output:
//
//   menu           "menu <label>|<label>|...": the menu the item exports, as the panel
//                  would show it on a right click ("menu none" when it exports none)
//   click <label>  picks that item of the exported menu ("click <label>", or "click none"
//                  when the menu has no such item)
//   activate       a left click on the item ("activate")
//   tip            "tip <title>": the item's tool tip
//   icon           "icon <w>x<h> ...": the sizes of the pictures the item offers, smallest
//                  first
//
// Each answer starts with its command's word. It says "ready" once it owns the watcher's
// name, "registered <service>" when an item registers and "unregistered <service>" when
// the item leaves the bus; a command with no item registered answers "no item".

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QSignalBlocker>
#include <QSize>
#include <QSocketNotifier>
#include <QStringList>
#include <QVariantMap>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

void say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

struct MenuEntry {
    int id = 0;
    QVariantMap properties;
    QList<MenuEntry> children;
};

// One (ia{sv}av) node of a dbusmenu layout, with its children.
MenuEntry readEntry(const QDBusArgument& argument) {
    MenuEntry entry;
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        entry.children << readEntry(qvariant_cast<QDBusArgument>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return entry;
}

class Watcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit Watcher(QDBusConnection bus) : bus_(std::move(bus)), owners_(this) {
        owners_.setConnection(bus_);
        owners_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(&owners_, &QDBusServiceWatcher::serviceUnregistered, this,
                [this](const QString& service) {
                    if (service != service_) {
                        return;
                    }
                    owners_.removeWatchedService(service);
                    emit StatusNotifierItemUnregistered(service_ + path_);
                    say(QStringLiteral("unregistered ") + service_);
                    service_.clear();
                });
    }

    QStringList registeredItems() const {
        return service_.isEmpty() ? QStringList() : QStringList{service_ + path_};
    }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

    void command(const QString& line) {
        const QString verb = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        if (service_.isEmpty()) {
            say(QStringLiteral("no item"));
        } else if (verb == QLatin1String("menu")) {
            showMenu();
        } else if (verb == QLatin1String("click")) {
            click(rest);
        } else if (verb == QLatin1String("activate")) {
            activate();
        } else if (verb == QLatin1String("tip")) {
            showTip();
        } else if (verb == QLatin1String("icon")) {
            showIconSizes();
        } else {
            say(QStringLiteral("unknown command ") + line);
        }
    }

public slots:
    // An item names its bus name, or only its object path on the caller's connection.
    void RegisterStatusNotifierItem(const QString& service) {
        const bool pathOnly = service.startsWith(QLatin1Char('/'));
        service_ = pathOnly ? message().service() : service;
        path_ = pathOnly ? service : QStringLiteral("/StatusNotifierItem");
        owners_.addWatchedService(service_);
        emit StatusNotifierItemRegistered(service_ + path_);
        say(QStringLiteral("registered ") + service_);
    }

    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) {
        QDBusMessage request = QDBusMessage::createMethodCall(service_, path, interface, method);
        request.setArguments(arguments);
        // Waiting with the event loop running, as the item may ask the watcher something
        // meanwhile.
        QDBusMessage reply = bus_.call(request, QDBus::BlockWithGui, 10000);
        // For the test's log: what went wrong when the item did not answer.
        if (reply.type() == QDBusMessage::ErrorMessage) {
            std::fprintf(stderr, "sni-host: %s on %s: %s\n", qPrintable(method), qPrintable(path),
                         qPrintable(reply.errorMessage()));
        }
        return reply;
    }

    // The value of one of the item's properties; an invalid QVariant when it cannot be read.
    QVariant itemProperty(const QString& name) {
        const QDBusMessage reply = call(path_, QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {kItemInterface, name});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return {};
        }
        return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    }

    // The entries a panel shows, as it opens the menu: visible ones that are no separators.
    std::pair<QString, QList<MenuEntry>> menuEntries() {
        const QString menuPath =
            qvariant_cast<QDBusObjectPath>(itemProperty(QStringLiteral("Menu"))).path();
        if (menuPath.isEmpty() || menuPath == QLatin1String("/NO_DBUSMENU")) {
            return {};
        }
        call(menuPath, kMenuInterface, QStringLiteral("AboutToShow"), {0});
        const QDBusMessage reply =
            call(menuPath, kMenuInterface, QStringLiteral("GetLayout"), {0, -1, QStringList()});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
            return {};
        }
        const MenuEntry root = readEntry(qvariant_cast<QDBusArgument>(reply.arguments().at(1)));
        QList<MenuEntry> shown;
        for (const MenuEntry& entry : root.children) {
            if (entry.properties.value(QStringLiteral("visible"), true).toBool() &&
                entry.properties.value(QStringLiteral("type")).toString() !=
                    QLatin1String("separator")) {
                shown << entry;
            }
        }
        return {menuPath, shown};
    }

    void showMenu() {
        const auto [path, entries] = menuEntries();
        if (path.isEmpty()) {
            say(QStringLiteral("menu none"));
            return;
        }
        QStringList labels;
        for (const MenuEntry& entry : entries) {
            QString label = entry.properties.value(QStringLiteral("label")).toString();
            if (!entry.properties.value(QStringLiteral("enabled"), true).toBool()) {
                label += QStringLiteral(" (disabled)");
            }
            labels << label;
        }
        say(QStringLiteral("menu ") + labels.join(QLatin1Char('|')));
    }

    void click(const QString& label) {
        const auto [path, entries] = menuEntries();
        for (const MenuEntry& entry : entries) {
            if (entry.properties.value(QStringLiteral("label")).toString() != label) {
                continue;
            }
            call(path, kMenuInterface, QStringLiteral("Event"),
                 {entry.id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0U});
            say(QStringLiteral("click ") + label);
            return;
        }
        say(QStringLiteral("click none"));
    }

    void activate() {
        call(path_, kItemInterface, QStringLiteral("Activate"), {0, 0});
        say(QStringLiteral("activate"));
    }

    void showTip() {
        // (sa(iiay)ss): icon name, pictures, title, text.
        const QDBusArgument tip =
            qvariant_cast<QDBusArgument>(itemProperty(QStringLiteral("ToolTip")));
        QString iconName;
        QString title;
        tip.beginStructure();
        tip >> iconName;
        tip.beginArray();
        while (!tip.atEnd()) {
            int width = 0;
            int height = 0;
            QByteArray pixels;
            tip.beginStructure();
            tip >> width >> height >> pixels;
            tip.endStructure();
        }
        tip.endArray();
        tip >> title;
        tip.endStructure();
        say(QStringLiteral("tip ") + title);
    }

    void showIconSizes() {
        // a(iiay): width, height, ARGB pixels.
        const QDBusArgument pictures =
            qvariant_cast<QDBusArgument>(itemProperty(QStringLiteral("IconPixmap")));
        QList<QSize> sizes;
        pictures.beginArray();
        while (!pictures.atEnd()) {
            int width = 0;
            int height = 0;
            QByteArray pixels;
            pictures.beginStructure();
            pictures >> width >> height >> pixels;
            pictures.endStructure();
            if (pixels.size() == width * height * 4) {
                sizes << QSize(width, height);
            }
        }
        pictures.endArray();
        std::sort(sizes.begin(), sizes.end(), [](const QSize& a, const QSize& b) {
            return std::pair(a.width(), a.height()) < std::pair(b.width(), b.height());
        });
        QStringList shown;
        for (const QSize& size : sizes) {
            shown << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        }
        say(QStringLiteral("icon ") + shown.join(QLatin1Char(' ')));
    }

    QDBusConnection bus_;
    QDBusServiceWatcher owners_;
    QString service_;
    QString path_;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        say(QStringLiteral("no session bus"));
        return 1;
    }
    Watcher watcher(bus);
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                            QDBusConnection::ExportAllContents) ||
        !bus.registerService(kWatcherService)) {
        say(QStringLiteral("cannot be the watcher"));
        return 1;
    }

    QString pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        // No command starts while another one waits for the item.
        const QSignalBlocker oneAtATime(input);
        char chunk[256];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending += QString::fromUtf8(chunk, static_cast<qsizetype>(n));
        for (qsizetype end = pending.indexOf(QLatin1Char('\n')); end >= 0;
             end = pending.indexOf(QLatin1Char('\n'))) {
            const QString line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (!line.isEmpty()) {
                watcher.command(line);
            }
        }
    });
    say(QStringLiteral("ready"));
    return QCoreApplication::exec();
}

#include "sni_host.moc"
