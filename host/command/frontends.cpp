/*
 * Turns the parsed options into one front-end, together with its kind and whether the session
 * should present frames to it. An explicit choice is built directly and its failure ends the
 * start, while kAuto tries a window first and then the terminal. A requested recording is wrapped
 * around the result last, so it works with each kind. Start-up failures raised as
 * std::runtime_error leave here as OptionError, which vornapcMain reports with the usage status.
 */
#include "host/command/frontends.h"

#include <filesystem>
#include <stdexcept>

#include "host/gif/recording_frontend.h"
#include "host/headless.h"
#include "host/terminal/terminal_frontend.h"
#include "host/terminal/terminal_mode.h"
#if VPC_HAVE_SDL
#include "host/sdl/sdl_frontend.h"
#endif

namespace host {
namespace {
bool windowPossible() {
#if VPC_HAVE_SDL
  return sdl::displayAvailable();
#else
  return false;
#endif
}

std::unique_ptr<Frontend> makeWindow(const Options& options) {
#if VPC_HAVE_SDL
  return std::make_unique<sdl::SdlFrontend>(sdl::WindowOptions{options.pixels, options.fullscreen},
                                            std::filesystem::current_path());
#else
  (void)options;
  throw std::runtime_error("this vornapc was built without the SDL window");
#endif
}

// An empty result means that the user forced no picture mode; TerminalFrontend receives it as it
// is.
std::optional<terminal::PictureMode> terminalPictures(const Options& options) {
  switch (options.terminalPictures) {
    case TerminalPictures::kAuto:
      return std::nullopt;
    case TerminalPictures::kSymbols:
      return terminal::PictureMode::kSymbols;
    case TerminalPictures::kSixel:
      return terminal::PictureMode::kSixel;
    case TerminalPictures::kKitty:
      return terminal::PictureMode::kKitty;
  }
  return std::nullopt;
}

std::unique_ptr<Frontend> makeTerminal(const Options& options) {
  return std::make_unique<terminal::TerminalFrontend>(
      terminal::TerminalOptions{options.aspect, terminalPictures(options), options.verbose});
}

const char* kNoFrontend =
    "there is no display for a window and no terminal to show the machine in; to run "
    "without a screen give --frontend headless with a script, such as\n"
    "  vornapc --frontend headless --script commands.vpcs";

// The window where a display answers, else the terminal vornapc was started from. A window
// that cannot open is no reason to fail while the terminal is there: one line says why.
FrontendChoice automatic(const Options& options, std::ostream& notes) {
  // Kept up to date as the attempts go on, since both the verbose terminal note and the final
  // error quote it.
  std::string whyNotWindow = "no DISPLAY or WAYLAND_DISPLAY names a display";
  if (windowPossible()) {
    // Only std::runtime_error leads on to the terminal. That includes the filesystem error
    // current_path() throws when the working directory is gone.
    try {
      FrontendChoice window{makeWindow(options), FrontendKind::kWindow, true};
      if (options.verbose) notes << "vornapc: front-end: window (a display answered)\n";
      return window;
    } catch (const std::runtime_error& e) {
      whyNotWindow = e.what();
      // Without a terminal nothing is noted here, because the OptionError below carries the same
      // reason.
      if (terminal::TerminalMode::available()) {
        notes << "vornapc: " << whyNotWindow << "; showing the machine in this terminal instead\n";
      }
    }
  }
  if (terminal::TerminalMode::available()) {
    if (options.verbose) notes << "vornapc: front-end: terminal (" << whyNotWindow << ")\n";
    return {makeTerminal(options), FrontendKind::kTerminal, true};
  }
  throw OptionError{std::string(kNoFrontend) + "\n(the window: " + whyNotWindow +
                    "; the terminal: standard input and output are not a terminal)"};
}

FrontendChoice chosen(const Options& options, std::ostream& notes) {
  try {
    switch (options.frontend) {
      case FrontendKind::kWindow:
        return {makeWindow(options), FrontendKind::kWindow, true};
      case FrontendKind::kTerminal:
        return {makeTerminal(options), FrontendKind::kTerminal, true};
      case FrontendKind::kHeadless:
        // Headless shows nothing, so it asks for no frames; makeFrontend turns them on again for a
        // recording.
        return {std::make_unique<HeadlessFrontend>(), FrontendKind::kHeadless, false};
      case FrontendKind::kAuto:
        return automatic(options, notes);
    }
  } catch (const std::runtime_error& e) {
    throw OptionError{std::string("cannot start the front-end: ") + e.what()};
  }
  throw OptionError{"no such front-end"};
}
}  // namespace

FrontendChoice makeFrontend(const Options& options, std::ostream& notes) {
  FrontendChoice choice = chosen(options, notes);
  // automatic() has already written its own note, with the reason for its choice.
  if (options.verbose && options.frontend != FrontendKind::kAuto) {
    notes << "vornapc: front-end: "
          << (choice.kind == FrontendKind::kWindow     ? "window"
              : choice.kind == FrontendKind::kTerminal ? "terminal"
                                                       : "headless")
          << " (asked for with --frontend)\n";
  }
  // The recorder takes over the chosen front-end, but `kind` stays that of the inner one:
  // runMachine still picks the clock by it.
  if (options.record) {
    try {
      // Megabytes become bytes: 5 gives 5,242,880. The cast comes before the shift so that 4096
      // and more do not overflow 32 bits.
      choice.frontend = std::make_unique<gif::RecordingFrontend>(
          std::move(choice.frontend), *options.record, uint64_t(options.recordLimitMb) << 20);
    } catch (const std::runtime_error& e) {
      throw OptionError{e.what()};
    }
    choice.presentsFrames = true;  // a recording needs every frame, even when nothing shows
  }
  return choice;
}

}  // namespace host
