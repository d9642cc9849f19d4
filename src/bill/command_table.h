#pragma once
// The named commands of one bill window: a toolbar button by its object name ("dbSBtnNew1"), its
// function key ("F5"), a menu item by its component name ("N031", "N5", "N11"). Each part of the
// bill registers the commands it answers; the window connects its buttons, menu items and
// shortcuts to the names and asks the table whether each is enabled. Every command runs through
// the command boundary, so an Abort ends it without a word and any other error shows its text.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/os/ui_port.h"

namespace tovra::bill {

class CommandTable {
public:
    using Body = std::function<void()>;
    // For a command that crosses the command boundary itself: true when it ran to its end.
    using BoundedBody = std::function<bool()>;
    using Enabled = std::function<bool()>;

    // ui hears the errors of the commands; it must outlive the table.
    explicit CommandTable(Ui& ui) : m_ui(ui) { }
    CommandTable(const CommandTable&) = delete;
    CommandTable& operator=(const CommandTable&) = delete;

    // Registers a command whose body runs through the command boundary. Without an enabled
    // query it is always enabled. A name registered twice is a programming error (logic_error).
    void add(const QString& name, Body body, Enabled enabled = {});
    // The same for a body that runs through the boundary on its own (a toolbar press).
    void addBounded(const QString& name, BoundedBody body, Enabled enabled = {});

    bool contains(const QString& name) const { return m_commands.contains(name); }
    // Runs the command, enabled or not (a function key works on a disabled button); true when it
    // ran to its end. An unknown name is a programming error (logic_error).
    bool run(const QString& name) const;
    // Whether the window offers the command now. An unknown name is a programming error.
    bool enabled(const QString& name) const;
    // In the order they were registered.
    const QStringList& names() const { return m_names; }

private:
    struct Command {
        BoundedBody run;
        Enabled enabled;
    };
    const Command& find(const QString& name) const;

    Ui& m_ui;
    QHash<QString, Command> m_commands;
    QStringList m_names;
};

}  // namespace tovra::bill
