#pragma once

#include <QString>

// One tool and one file under every name they are reached by: the key of
// what a run remembers of a tool's work on an input.
QString toolInputKey(const QString &program, const QString &input);
