/*
 * Compares two settings records field by field, in two halves: what the settings file stores, and
 * what exists only while the program runs. A round-trip test hands the saved record to the first
 * half and a copy taken before loading to the second. The checks are non-fatal, so one call
 * reports each mismatch and goes on to the next field.
 */
#ifndef PV_TESTS_SETTINGS_PVSETTINGSEXPECT_H
#define PV_TESTS_SETTINGS_PVSETTINGSEXPECT_H

#include <gtest/gtest.h>

#include "app/pvSettings.h"

// Every field the settings file carries, compared one by one so a failure
// names the field.
inline void ExpectSamePersisted(const pvSettings& want, const pvSettings& got) {
  EXPECT_EQ(want.favorite, got.favorite);
  EXPECT_EQ(want.lastFolder, got.lastFolder);
  EXPECT_EQ(want.windowSize, got.windowSize);
  EXPECT_EQ(want.windowPosition, got.windowPosition);
  EXPECT_EQ(want.windowMaximized, got.windowMaximized);
  EXPECT_EQ(want.filesystemPanel, got.filesystemPanel);
  EXPECT_EQ(want.archivePanel, got.archivePanel);
  EXPECT_EQ(want.thumbnailPanel, got.thumbnailPanel);
  EXPECT_EQ(want.fixedStyle, got.fixedStyle);
  // The scale passes through decimal text, so a difference of a few units in the last place is
  // allowed.
  EXPECT_DOUBLE_EQ(want.scale, got.scale);
  EXPECT_EQ(want.fixedRotation, got.fixedRotation);
  EXPECT_EQ(want.rotation, got.rotation);
  EXPECT_EQ(want.fixedLeftTop, got.fixedLeftTop);
  EXPECT_EQ(want.leftTop, got.leftTop);
  EXPECT_EQ(want.loadCompletely, got.loadCompletely);
  EXPECT_EQ(want.prefetch, got.prefetch);
  EXPECT_EQ(want.scaleFilter, got.scaleFilter);
  EXPECT_EQ(want.slideShowRepeat, got.slideShowRepeat);
  EXPECT_EQ(want.slideShowInterval, got.slideShowInterval);
  EXPECT_EQ(want.summaryPosition, got.summaryPosition);
  // Compares red, green and blue packed in one number; alpha takes no part.
  EXPECT_EQ(want.summaryColor.GetRGB(), got.summaryColor.GetRGB());
  EXPECT_EQ(want.toolNames, got.toolNames);
  EXPECT_EQ(want.toolExecs, got.toolExecs);
  EXPECT_EQ(want.toolArgs, got.toolArgs);
  EXPECT_EQ(want.rescaleMaxConcurrent, got.rescaleMaxConcurrent);
  EXPECT_EQ(want.picasaWebMaxConcurrent, got.picasaWebMaxConcurrent);
}

// Loading must leave these fields alone, so `want` is the record as it stood before the load.
inline void ExpectSameRunTime(const pvSettings& want, const pvSettings& got) {
  EXPECT_EQ(want.settingsPath, got.settingsPath);
  EXPECT_EQ(want.opacity, got.opacity);
  EXPECT_DOUBLE_EQ(want.printScale, got.printScale);
  EXPECT_EQ(want.printAlignment, got.printAlignment);
  EXPECT_EQ(want.prefetchCounts, got.prefetchCounts);
  EXPECT_EQ(want.cacheCapacity, got.cacheCapacity);
  for (int model = 0; model < pvSettings::kSummaryModels; ++model)
    EXPECT_EQ(want.summaryFields[model], got.summaryFields[model]) << "model " << model;
}

#endif
