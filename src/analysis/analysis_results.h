#pragma once

#include <vector>

namespace nivarel {

// One detected event of one channel.
struct EventNode {
  int nStart = 0;        // index of the event's first sample
  int nLength = 0;       // samples (seconds)
  int nMax = 0;          // highest value of the channel within the event
  int nMin = 0;          // lowest value of the channel within the event
  int nTriggerDrop = 0;  // fall from the sample before nStart to the sample at nStart

  friend bool operator==(const EventNode&, const EventNode&) = default;
};

// Whole-recording figures; counts are numbers of samples (seconds).
struct RecordingStats {
  int nSpo2Max = 0;
  int nSpo2Min = 0;
  int nSpo2Avg = 0;
  int nSpo2AboveCount = 0;
  int nSpo2BelowCount = 0;
  int nPrMax = 0;
  int nPrMin = 0;
  int nPrAvg = 0;
  int nPrAboveCount = 0;
  int nPrBelowCount = 0;

  friend bool operator==(const RecordingStats&, const RecordingStats&) = default;
};

// Everything one analysis run produces for the recording on display. The event lists keep the
// order in which events were found, which is the order of their start.
struct AnalysisResults {
  std::vector<EventNode> spo2Events;
  std::vector<EventNode> prEvents;
  int m_nSpo2Events = 0;
  int m_nPrEvents = 0;
  int m_nSpo2AvgDur = 0;
  int m_nPrAvgDur = 0;
  float m_fSpo2Index = 0.0f;  // events per hour
  float m_fPrIndex = 0.0f;
  int m_nSpo2TotalDur = 0;
  int m_nSpo2AvgMax = 0;
  int m_nSpo2AvgMin = 0;
  int m_nSpo2MaxDrop = 0;
  int m_nSpo2MaxDur = 0;
  int m_nPrTotalDur = 0;
  int m_nPrAvgMax = 0;
  int m_nPrAvgMin = 0;
  int m_nPrMaxDrop = 0;
  int m_nPrMaxDur = 0;
  int m_nSatHigh = 0;  // the thresholds as read by the run
  int m_nSatLow = 0;
  int m_nPrHigh = 0;
  int m_nPrLow = 0;
  RecordingStats g_Stats;

  friend bool operator==(const AnalysisResults&, const AnalysisResults&) = default;
};

}  // namespace nivarel
