# Dialogs and property sheets built from dialog templates, part of kx_platform_winui.
target_sources(kx_platform_winui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CDataExchange.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CDialogControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CDialogTemplateReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CDialogUnits.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CDialogWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPropertyPage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPropertySheet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CRadioButtonAccessible.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CTemplatePropertySheet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CValidatingPropertyPage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessageBeep.cpp)
target_link_libraries(kx_platform_winui PUBLIC kx_platform_resources)
