# Windows that draw themselves and handle the mouse and keyboard through messages (the skinned
# controls and the phone panel), part of kx_platform_winui.
target_sources(kx_platform_winui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CChildWnd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMessageWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CTrayIcon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPowerEvents.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CSleepListener.h
    ${CMAKE_CURRENT_LIST_DIR}/PopupWindows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VirtualKeys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowInput.cpp)
target_link_libraries(kx_platform_winui PUBLIC Qt6::DBus)
