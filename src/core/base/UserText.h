#pragma once

#include <QString>

// A user's text (a folder name, a slave's description) set among the program's own words. Unicode lays
// a line out by the direction of its letters, and a text may carry right-to-left letters or direction
// controls (a right-to-left override, U+202E, reverses everything after it to the end of the line): set
// into a sentence as it is, such a text rearranges the sentence's other words. Isolated, it is laid out
// on its own and the words around it stay as they are.
namespace UserText {

// True when the text holds anything that can move the text around it: right-to-left letters or digits,
// direction marks, embeddings, overrides or isolates.
bool affectsDirection(const QString &text);

// The text in first-strong isolates (U+2068 ... U+2069), each of its lines on its own (a line break
// ends every isolate), closing isolates it leaves open and dropping closers it has not opened, so that
// nothing of it reaches past its end. A text that cannot move anything (affectsDirection false) is
// returned as it is: an ordinary name stays byte for byte what it was.
QString isolated(const QString &text);

// The message with every occurrence of the user's text in it isolated: for messages made elsewhere that
// name a file in the user's folder.
QString isolatedIn(const QString &message, const QString &userText);

} // namespace UserText
