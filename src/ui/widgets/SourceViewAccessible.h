// SPDX-License-Identifier: Apache-2.0
// What a screen reader sees of a TSourceView: a read-only, multi-line text
// with its caret and selection, read through the view's own positions
// (UTF-16 offsets in the text with LF line ends).
#pragma once

// Has Qt make the accessible text interface for every TSourceView when a
// screen reader (or Qt itself) first asks for it. Installs once; later calls
// do nothing.
void InstallSourceViewAccessibility();
