// One picture rendered and written: what apply, each batch worker and edit's
// Apply share, so that they write the same bytes, hold the same memory and
// say their failures in the same words.
#pragma once

#include <functional>

#include "image/file_options.h"
#include "image/image.h"
#include "image/output_file.h"
#include "run/effect_fade.h"
#include "run/effect_module.h"
#include "run/effect_run.h"

// What becomes of the source once the render is done: a command that read it
// for this output alone frees it before the write, so that the encoder's
// memory does not come on top of two pictures; a window that shows it keeps it.
enum class SourceAfterRender { Free, Keep };

// Renders the source into a copy with the settings and writes the copy to
// the output, committed. The copy is given to the writer, so an encoder that
// holds rows in its own form (JPEG's coefficients) gives their memory back
// as it goes. beforeWrite, when given, is called between the render and the
// write (a bar's next stage; it may throw to stop). Throws a HostError:
// exit 1 when the module's effect phase failed or memory ran out, the
// "cancelled" one when the render was stopped or a stop was requested, the
// output's own errors while writing; nothing is written then. The time spent
// in FXApplyEffect is the outcome's. The fade blends the render with the
// source (FadeRender) before the source goes and the copy is written; its
// mask's memory goes with the source's, before the write.
EffectOutcome RenderFile(const EffectExports& exports, Image& source, SourceAfterRender after,
                         const EffectSettings& settings, OutputFile& output,
                         const WriteOptions& options,
                         const std::function<void()>& beforeWrite = nullptr,
                         EffectFade fade = EffectFade());
