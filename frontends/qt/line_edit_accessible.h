// What a screen reader learns of the Qt line edits: Qt's own interface, with whole attribute runs.

#pragma once

namespace tamberly {

// From now on every QLineEdit shows a screen reader Qt's own accessible interface, except that the
// run of text attributes at any offset is the whole text instead of an empty one: a reader that reads
// a line run by run drops its last character otherwise. Later calls change nothing.
void useFullAttributeRuns();

} // namespace tamberly
