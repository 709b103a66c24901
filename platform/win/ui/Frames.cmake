# Frames, menus, bars and the tree control, part of kx_platform_winui.
target_sources(kx_platform_winui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CDialogBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CDocTemplate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CDocument.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CFrameWnd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMDIChildWnd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMDIFrameWnd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CStatusBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CToolBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CTreeCtrl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LogFont.cpp)
