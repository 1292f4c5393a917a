#pragma once

#include <QDialog>
#include <optional>

#include "store/patient_file.h"
#include "store/recording_store.h"

class QListWidget;

namespace nivarel::app {

// "Open other ID data": one line per downloaded ID with its sample count, in ID order. "Done"
// makes the chosen ID the recording on display, with its patient record when one was stored.
class COtherIDSelect : public QDialog {
  Q_OBJECT

 public:
  COtherIDSelect(RecordingStore& store, const PatientFile& patients, QWidget* parent = nullptr);

  int m_nChosenId = 0;

  void accept() override;

 private:
  RecordingStore& store_;
  const PatientFile& patients_;
  QListWidget* m_listId;
};

// The "Open Other ID Data" command's dialog: the ID now on display, or nullopt when cancelled.
// The caller empties the event lists and shows the view of the new recording.
std::optional<int> OpenOtherIdData(QWidget* parent, RecordingStore& store,
                                   const PatientFile& patients);

}  // namespace nivarel::app
