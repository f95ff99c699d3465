#pragma once

#include <QString>

#include <functional>

// Runs one piece of a command's work. When memory runs out in it (a field,
// a placement or a file larger than what is left), `recover` puts the
// document back into a state it can show, which frees what the work held,
// then a message box says what happened, and false is returned: the program
// goes on. The box reads "There is not enough memory to <doing>. <outcome>".
bool RunUnlessOutOfMemory(std::function<void()> const& work, std::function<void()> const& recover, QString const& doing,
                          QString const& outcome);
