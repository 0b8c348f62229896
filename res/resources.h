#pragma once

/// @brief Registers the dialog templates and icons compiled into the binary with wxXmlResource.
/// Call once, after wxXmlResource::Get()->InitAllHandlers().
void InitVarnholtResources();
