#pragma once
// A started accelerated back-end for the tests: a hidden window on SDL's offscreen driver, whose
// OpenGL is Mesa's software rasteriser where no display is given (counted as the device here, with
// ZERAL_ACCEPT_SOFTWARE_GL=1). Where no OpenGL context can be made the tests are skipped with the
// reason.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/draw/d3d_draw.h"
#include "engine/draw/d3d_surface.h"
#include "platform/window.h"

namespace gltest {

class GlBackEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Headless OpenGL: the offscreen driver makes its contexts through EGL.
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (!driver || std::string(driver) == "dummy") setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ZERAL_ACCEPT_SOFTWARE_GL", "1", 1);
    }
    void SetUp() override {
        window_.reset(new platform::Window);
        ASSERT_TRUE(window_->Create("gl", kWidth, kHeight));
        draw_.reset(new CD3DDraw);
        if (!draw_->Init(window_.get(), 0, kWidth, kHeight)) {
            const std::string why = draw_->FailureReason();
            draw_.reset();
            GTEST_SKIP() << "no OpenGL 3.3 context: " << why;
        }
        back_ = static_cast<CD3DSurface*>(draw_->GetSurface());
    }
    void TearDown() override {
        draw_.reset();
        window_.reset();
    }

    static constexpr int kWidth = 64, kHeight = 48;
    std::unique_ptr<platform::Window> window_;
    std::unique_ptr<CD3DDraw> draw_;
    CD3DSurface* back_ = nullptr;
};

}  // namespace gltest
