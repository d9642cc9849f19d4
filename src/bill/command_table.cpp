/*
 * Keeps the window's commands by name: parts register a body with an optional enabled test, and
 * callers later run or query it by that name; an unregistered name throws.
 */
#include "bill/command_table.h"

#include <stdexcept>

#include "forms/base/command.h"

namespace tovra::bill {

void CommandTable::add(const QString& name, Body body, Enabled enabled)
{
    // The wrapper captures this, so the table must stay at its address while the command can run.
    addBounded(
        name, [this, body = std::move(body)] { return runCommand(m_ui, body); }, std::move(enabled));
}

void CommandTable::addBounded(const QString& name, BoundedBody body, Enabled enabled)
{
    // Checked first, since insert would silently replace the earlier command and m_names would
    // list the name twice.
    if (m_commands.contains(name))
        throw std::logic_error("command registered twice: " + name.toStdString());
    m_commands.insert(name, Command{std::move(body), std::move(enabled)});
    m_names.append(name);
}

const CommandTable::Command& CommandTable::find(const QString& name) const
{
    const auto it = m_commands.constFind(name);
    if (it == m_commands.constEnd())
        throw std::logic_error("unknown command " + name.toStdString());
    return *it;
}

// Does not consult the enabled test; a caller that cares asks enabled() first.
bool CommandTable::run(const QString& name) const { return find(name).run(); }

bool CommandTable::enabled(const QString& name) const
{
    const Command& c = find(name);
    // A command registered without a test counts as enabled.
    return !c.enabled || c.enabled();
}

}  // namespace tovra::bill
