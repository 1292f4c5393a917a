#pragma once

#include <span>

#include "analysis/analysis_results.h"
#include "store/recording_store.h"
#include "store/settings.h"

namespace nivarel {

// The six analysis settings as one run reads them.
struct AnalysisThresholds {
  int satHigh = kSaturationsHigh.defaultValue;
  int satLow = kSaturationsLow.defaultValue;
  int prHigh = kPrHigh.defaultValue;
  int prLow = kPrLow.defaultValue;
  int desatEvent = kDesaturationsEvent.defaultValue;
  int pulseEvent = kPulseEvent.defaultValue;
};

// Reads the thresholds from the settings file now; missing keys take their defaults.
AnalysisThresholds ReadAnalysisThresholds(const Settings& settings);

// The members of AnalysisResults that describe the events of one channel.
struct ChannelMembers {
  std::vector<EventNode> AnalysisResults::*events;
  int AnalysisResults::*count;
  float AnalysisResults::*index;  // events per hour
  int AnalysisResults::*totalDur;
  int AnalysisResults::*avgDur;
  int AnalysisResults::*avgMax;
  int AnalysisResults::*avgMin;
  int AnalysisResults::*maxDrop;
  int AnalysisResults::*maxDur;
};

inline constexpr ChannelMembers kSpo2Members{
    &AnalysisResults::spo2Events,    &AnalysisResults::m_nSpo2Events,
    &AnalysisResults::m_fSpo2Index,  &AnalysisResults::m_nSpo2TotalDur,
    &AnalysisResults::m_nSpo2AvgDur, &AnalysisResults::m_nSpo2AvgMax,
    &AnalysisResults::m_nSpo2AvgMin, &AnalysisResults::m_nSpo2MaxDrop,
    &AnalysisResults::m_nSpo2MaxDur};
inline constexpr ChannelMembers kPrMembers{
    &AnalysisResults::prEvents,      &AnalysisResults::m_nPrEvents,  &AnalysisResults::m_fPrIndex,
    &AnalysisResults::m_nPrTotalDur, &AnalysisResults::m_nPrAvgDur,  &AnalysisResults::m_nPrAvgMax,
    &AnalysisResults::m_nPrAvgMin,   &AnalysisResults::m_nPrMaxDrop, &AnalysisResults::m_nPrMaxDur};

inline constexpr int kSpo2MinEventLength = 10;
inline constexpr int kPrMinEventLength = 8;

// Recomputes every figure and both event lists from scratch for the recording on display,
// reading the thresholds from the settings file on each call.
void ComputeStatistics(const RecordingStore& store, const Settings& settings,
                       AnalysisResults& results);

// The same for a series of samples with given thresholds: one pass gives the figures and, as
// DetectEvents does, the events.
void ComputeStatistics(std::span<const SampleRecord> samples, const AnalysisThresholds& thresholds,
                       AnalysisResults& results);

// Finds the desaturation and pulse events and their summaries. Expects the event members of
// `results` to be zero, as ComputeStatistics leaves them.
void DetectEvents(std::span<const SampleRecord> samples, int desatThreshold, int pulseThreshold,
                  AnalysisResults& results);

}  // namespace nivarel
