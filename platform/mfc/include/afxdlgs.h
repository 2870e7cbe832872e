// The framework's standard dialogs and property sheets, built on CDialog.
#pragma once

#include "afxwin.h"
