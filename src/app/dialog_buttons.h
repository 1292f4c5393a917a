#pragma once

class QDialog;
class QHBoxLayout;

namespace nivarel::app {

// The row of a small dialog's buttons, at its right: "OK" (the default, accepting) and "Cancel"
// (rejecting). The caller adds the row to the dialog's layout.
QHBoxLayout* OkCancelRow(QDialog& dialog);

}  // namespace nivarel::app
