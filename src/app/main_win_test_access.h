// The window with its controls in reach, for tests and benchmarks only: they
// click, type into and look at the controls by the names of the window's
// design, which the window itself keeps private.
#pragma once

#include "app/main_win.h"
#include "app/status_line.h"

namespace qm {

class TMainWinTestAccess : public TMainWin {
 public:
  using TMainWin::TMainWin;

  using TMainWin::AddRun1;
  using TMainWin::Arrows1;
  using TMainWin::BackBtn;
  using TMainWin::CacheStatus;
  using TMainWin::CrsStatus;
  using TMainWin::Difference1;
  using TMainWin::Exit1;
  using TMainWin::ExportAnimation1;
  using TMainWin::File;
  using TMainWin::FileListBox;
  using TMainWin::flood_;
  using TMainWin::Follow1;
  using TMainWin::FollowBtn;
  using TMainWin::FollowStatus;
  using TMainWin::FPSBox;
  using TMainWin::FwdBtn;
  using TMainWin::Label1;
  using TMainWin::LoadDEM;
  using TMainWin::LonLatStatus;
  using TMainWin::MainImage;
  using TMainWin::MainMenu;
  using TMainWin::MainToolBar;
  using TMainWin::NoticeStatus;
  using TMainWin::Open1;
  using TMainWin::OpenUrl1;
  using TMainWin::PlayBtn;
  using TMainWin::RefreshBtn;
  using TMainWin::ScrollBox;
  using TMainWin::SetPanel;
  using TMainWin::StatusBar;
  using TMainWin::StatusPanels;
  using TMainWin::Traces1;
  using TMainWin::View;
  using TMainWin::Views;
  using TMainWin::ZoomInButton;
  using TMainWin::ZoomOutButton;

  using TMainWin::ActualSizeItem;
  using TMainWin::FirstItem;
  using TMainWin::FitToWindowItem;
  using TMainWin::FrameSliderBar;
  using TMainWin::FramesMenu;
  using TMainWin::LastItem;
  using TMainWin::Legend;
  using TMainWin::NextItem;
  using TMainWin::PlayItem;
  using TMainWin::PreviousItem;
  using TMainWin::RefreshItem;
  using TMainWin::ZoomInItem;
  using TMainWin::ZoomOutItem;
};

}  // namespace qm
