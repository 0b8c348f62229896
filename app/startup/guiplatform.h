/**
 * @file guiplatform.h
 * @brief What the GUI needs before its first window: image and template loaders, the compiled-in
 *        resources, the application's name and the user's locale for dates.
 *
 * The program calls it once when wx has started, then installs the message-box dialogs; the GUI
 * tests call it too and script their boxes instead.
 */
#pragma once

/// The application's name: the main dialog's caption and every AfxMessageBox caption.
constexpr const char* kAppName = "Varnholt Tool";

/// @brief Prepares the GUI (call once, after wx has started, before any window is made).
void InitGuiPlatform();

/// @brief Takes the user's locale for dates and times (LC_TIME from the environment) and nothing
///        else: numbers keep the C locale's point.
void AdoptUserTimeLocale();
