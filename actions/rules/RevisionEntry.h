// The Revision action's text: the revision template with "***time***" and "***date***" replaced
// by one instant, formatted in the user's regional settings.
#pragma once

#include <afx.h>

#include <oleauto.h>

// Throws _com_error when the date cannot be formatted.
CString ExpandRevisionTemplate(const CString& revisionTemplate, DATE now);
