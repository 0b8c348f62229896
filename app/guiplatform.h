/**
 * @file guiplatform.h
 * @brief What the GUI needs before its first window: image and template loaders, the compiled-in
 *        resources, the message-box dialogs and the application's name.
 *
 * The program calls it once when wx has started; so do the GUI tests.
 */
#pragma once

/// The application's name: the main dialog's caption and every AfxMessageBox caption.
constexpr const char* kAppName = "Varnholt Tool";

/// @brief Prepares the GUI (call once, after wx has started, before any window is made).
void InitGuiPlatform();
