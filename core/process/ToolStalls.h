#pragma once

#include <QString>

// The tools this run gave up on because they stopped answering on an input
// (an analysis tool that hung on a file). Whoever would start one again for
// that input leaves it out instead of waiting on it once more; a run of the
// tool on the input that ends normally takes it off the list.
namespace ToolStalls {

// program: the path the tool was started with; input: the file it read.
void noteGaveUp(const QString &program, const QString &input);
void noteAnswered(const QString &program, const QString &input);
bool gaveUpOn(const QString &program, const QString &input);

} // namespace ToolStalls
